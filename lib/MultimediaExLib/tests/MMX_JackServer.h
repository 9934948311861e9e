#pragma once

#include "MMX_PortAudioOutput.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mmx_test {

// A private JACK server on the dummy driver at 22,050 Hz: a paced sound
// device without sound hardware (ALSA's null device is not paced). The
// process's JACK clients, PortAudio's among them, connect to it. PortAudio's
// one client of the process stays with the first server it found: start one
// server per program, or start the next only after this one is gone.
class JackServer
{
public:
    JackServer()
    {
        // JACK servers of one machine share one registry, and clients fail
        // to connect now and then while several start and stop: one test
        // server at a time, across the test programs of every checkout.
        m_lock = open("/tmp/pellar-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_lock >= 0) {
            const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
                if (std::chrono::steady_clock::now() > waitUntil) {
                    m_why = "another test's JACK server stayed up for two minutes";
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        const std::string name = UseOwnServer();
        const std::string program = FindJackd();
        if (program.empty()) {
            m_why = "jackd cannot be run (is jackd2 installed?)";
            return;
        }
        const char* args[] = {"jackd", "-n", name.c_str(), "-r", "-d", "dummy", "-r", "22050", "-p", "512", nullptr};
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // The server ends with the test process, also when the test
            // crashes or is killed for taking too long: a server left behind
            // would count against JACK's few servers per machine. Only
            // async-signal-safe calls between fork and exec.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execv(program.c_str(), const_cast<char**>(args));
            _exit(127);
        }
        if (m_pid < 0) {
            m_why = "jackd cannot be run (is jackd2 installed?)";
            return;
        }
        // Ready once a client can open its output.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_ran = false;
                m_why = "jackd exited at once";
                return;
            }
            m_ran = true;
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
        if (m_lock >= 0) {
            close(m_lock);
            // A program that runs its tests over and over would otherwise
            // take the lock straight back before a waiting one looks again.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Points the process's JACK clients at the server this process starts
    // (never another one, nor one started on demand); returns its name.
    static std::string UseOwnServer()
    {
        std::string name = "pellar-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        return name;
    }

    // jackd was found and did not exit at once.
    bool Ran() const { return m_ran; }
    // It answers: PortAudio opened its output.
    bool IsReady() const { return m_ready; }
    const std::string& Why() const { return m_why; }

private:
    static std::string FindJackd()
    {
        const char* path = getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = dirs.substr(start, end - start) + "/jackd";
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return {};
    }

    int m_lock = -1;
    pid_t m_pid = -1;
    bool m_ran = false;
    bool m_ready = false;
    std::string m_why;
};

} // namespace mmx_test
