#pragma once

#include "MMX_PortAudioOutput.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace mmx_test {

// A private JACK server on the dummy driver at 22,050 Hz: a paced sound
// device without sound hardware (ALSA's null device is not paced). The
// process's JACK clients, PortAudio's among them, connect to it.
class JackServer
{
public:
    JackServer()
    {
        const std::string name = "pellar-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* args[] = {"jackd", "-n", name.c_str(), "-r", "-d", "dummy", "-r", "22050", "-p", "512", nullptr};
        const int error = posix_spawnp(&m_pid, "jackd", &actions, nullptr, const_cast<char**>(args), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            m_pid = -1;
            m_why = "jackd cannot be run (is jackd2 installed?)";
            return;
        }
        // Ready once a client can open its output.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_why = "jackd exited at once";
                return;
            }
            try {
                MMX_PortAudioOutput probe(MMX_PortAudioOutput::Host::Jack);
                probe.Open([](int) {});
                probe.Close();
                m_ready = true;
                return;
            } catch (...) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        m_why = "the JACK server did not answer";
    }
    ~JackServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& Why() const { return m_why; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_why;
};

} // namespace mmx_test
