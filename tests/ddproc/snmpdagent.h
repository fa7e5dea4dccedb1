// Debian's snmpd on a free loopback port, started with a configuration of
// its own (no system files): community "public", the system group's
// description and identifier, and the device tables served from a data
// file through the pass_persist script agent/devagent.py.  snmpget and
// snmpwalk read the same agent for comparison.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SnmpdAgent {
public:
    // Empty when snmpd is not installed (the reason in Missing()).
    static bool Available(std::string *why);
    // Starts the agent on a free port with the data file's contents.
    bool Start(const std::string &sysDescr, const std::string &data, std::string *error);
    void Stop();
    ~SnmpdAgent() { Stop(); }
    uint16_t Port() const { return port_; }
    // Replaces the device's tables (the script reads them again).
    void SetData(const std::string &data);
    // The output of an snmp tool (snmpget, snmpwalk) run with "-v1 -c
    // public -On -Oq" against the agent, one line per value.
    std::vector<std::string> Tool(const std::string &tool, const std::string &oid) const;

private:
    std::string dir_;
    std::string dataPath_;
    uint16_t port_ = 0;
    int pid_ = -1;
};
