/*
 * Puts in a handler for SIGINT and SIGTERM that only notes the signal's number for received() to
 * report, and restores the former handlers on destruction. Those are saved in globals, so only one
 * StopSignals may live at a time.
 */
#include "hosts/desktop/stop_signals.hpp"

#include <csignal>

namespace fr {

namespace {

volatile std::sig_atomic_t g_received = 0;
struct sigaction g_old_int {};
struct sigaction g_old_term {};

void on_stop(int sig) {
    g_received = sig;
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so an earlier run's signal is forgotten and a new one is
    // not lost.
    g_received = 0;
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_old_int);
    sigaction(SIGTERM, &sa, &g_old_term);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
}

int StopSignals::received() {
    return g_received;
}

}  // namespace fr
