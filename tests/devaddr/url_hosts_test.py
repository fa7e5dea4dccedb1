"""The host the driver reads from a URL, compared with urllib.parse on a
table of IPv4 addresses, names, bracketed IPv6 addresses, user information,
ports, paths, queries and fragments.  Where urllib finds no host (or refuses
the URL) the driver must find none either."""
import subprocess
import sys
import urllib.parse

URLS = [
    "http://192.168.1.20/",
    "http://192.168.1.20",
    "http://192.168.1.20:631/ipp/print",
    "https://10.0.0.1:443",
    "http://printer.example.com/ws/device",
    "http://Printer.Example.COM:8080/",
    "http://localhost",
    "http://[fe80::1]/",
    "http://[fe80::1]:5357/a8c1b2e0",
    "http://[2001:db8::42]:80/path?x=1",
    "http://[::1]",
    "http://[fe80::1%25eth0]:3911/",
    "http://user@host.example/",
    "http://user:secret@host.example:21/file",
    "http://user:p%40ss@10.1.1.1/",
    "http://user@[2001:db8::7]:8080/",
    "http://@host.example/",
    "http://host.example?query=1",
    "http://host.example#fragment",
    "http://host.example:/",
    "http://host.example:notaport/",
    "//host.only/path",
    "ipp://10.20.30.40:631/printers/lab",
    "soap.udp://239.255.255.250:3702",
    "http:///no-host",
    "http://user@/path",
    "file:/etc/hosts",
    "no scheme at all",
    "http://[fe80::1/",
]


def expected(url):
    try:
        host = urllib.parse.urlsplit(url).hostname
    except ValueError:
        return "<none>"
    return host if host else "<none>"


def main():
    probe = sys.argv[1]
    out = subprocess.run([probe], input="\n".join(URLS) + "\n", capture_output=True, text=True, check=True)
    got = out.stdout.splitlines()
    if len(got) != len(URLS):
        print("probe answered %d lines for %d URLs" % (len(got), len(URLS)))
        return 1
    bad = 0
    for url, host in zip(URLS, got):
        want = expected(url)
        # Host names compare without regard to case (urllib gives lower case).
        if host.lower() != want.lower():
            print("%-45s driver %-25s urllib %s" % (url, host, want))
            bad += 1
    print("%d of %d URLs agree" % (len(URLS) - bad, len(URLS)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
