// Prints the host that the driver's own URL reading finds in each line of
// standard input ("<none>" when it finds none), one line each.
#include "pdbase.h"
#include "devaddr/devaddr.h"

#include <iostream>
#include <string>

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::u16string url(line.begin(), line.end()); // the table is ASCII
        WCHAR host[260];
        if (GetUrlHostByHand(url.c_str(), host, 260)) {
            std::string out;
            for (const WCHAR *c = host; *c; c++)
                out += (char)*c;
            std::cout << out << "\n";
        } else {
            std::cout << "<none>\n";
        }
    }
    return 0;
}
