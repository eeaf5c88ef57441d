// The upload benchmarks' wait for free ports.
//
// Every file is a data connection of its own, and a closed connection keeps
// its port for a minute (TIME_WAIT): thousands of files a second soon use up
// the machine's ephemeral ports, and a side would then wait for ports, or
// fail, because of the sides before it; long before that, each new
// listening socket costs a search through the ports. Each side starts once
// the waiting connections and the side's own come to no more than
// PortBudget (untimed), well inside the half of the usual range
// (32768-60999) that listening sockets are given ports from; other
// programs' connections count too.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace orv::upload::bench {

inline constexpr std::size_t PortBudget = 9000;

// The machine's TCP connections in TIME_WAIT, IPv4 and IPv6.
inline std::size_t connectionsInTimeWait()
{
    std::size_t n = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            if (fields >> slot >> local >> remote >> state && state == "06")
                ++n;
        }
    }
    return n;
}

// Waits until `needed` more connections fit in PortBudget, or ten minutes;
// the connections waiting when the side starts.
inline std::size_t waitForFreePorts(std::size_t needed)
{
    const std::size_t most = needed < PortBudget ? PortBudget - needed : 0;
    std::size_t waiting = connectionsInTimeWait();
    for (int waited = 0; waited < 600 && waiting > most; ++waited) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        waiting = connectionsInTimeWait();
    }
    if (waiting > most)
        std::fprintf(stderr, "starting with %zu connections waiting (more than %zu)\n", waiting, most);
    return waiting;
}

}  // namespace orv::upload::bench
