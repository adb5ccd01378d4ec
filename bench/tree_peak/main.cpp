// SPDX-License-Identifier: MIT
// kv_tree_peak REPORT COMMAND [ARG...]
// Runs COMMAND and writes one line to REPORT: "<exit status> <wall seconds> <peak KiB> <cpu seconds>".
// The peak is that of the whole process tree at once: every few milliseconds the proportional set sizes (PSS)
// of the command and all its descendants are summed, and the largest sum is kept. PSS shares each page among
// the processes that map it, so a pipeline of programs using the same libraries counts those libraries once,
// as a single program does; resident sizes would count them once a process. A tree too short-lived to be
// sampled at all counts the kernel's own peak of its largest process instead. Descendants that outlive the
// command are waited for (this program is their subreaper).
// The exit status is the command's, or 128 + the signal that ended it; this program exits with it too.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Stat {
    pid_t parent = 0;
    long residentPages = 0;
};

// /proc/PID/stat: "pid (comm) state ppid ...", where comm may hold spaces and parentheses, so fields are counted
// from the last ')'; rss is field 24. Nothing when the process has gone.
std::optional<Stat> readStat(pid_t pid) {
    char path[64];
    char text[1024];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return std::nullopt;
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    const char* close = std::strrchr(text, ')');
    char state = 0;
    long parent = 0;
    long rss = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime priority
    // nice threads itrealvalue starttime vsize rss
    if (!close || std::sscanf(close + 1,
                              " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %*s %*s %ld",
                              &state, &parent, &rss) != 3)
        return std::nullopt;
    return Stat{pid_t(parent), rss};
}

// The process's proportional set size in KiB, from /proc/PID/smaps_rollup; its resident size where that file
// is missing; nothing when the process has gone.
std::optional<long> pssOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", int(pid));
    if (std::FILE* file = std::fopen(path, "re")) {
        char line[256];
        long kib = -1;
        while (kib < 0 && std::fgets(line, sizeof line, file))
            if (std::strncmp(line, "Pss:", 4) == 0)
                kib = std::atol(line + 4);
        std::fclose(file);
        if (kib >= 0)
            return kib;
    }
    if (const auto stat = readStat(pid))
        return stat->residentPages * (sysconf(_SC_PAGESIZE) / 1024);
    return std::nullopt;
}

std::vector<pid_t> listedProcesses() {
    std::vector<pid_t> pids;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc))
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9')
                pids.push_back(pid_t(std::atol(entry->d_name)));
        closedir(proc);
    }
    return pids;
}

// The processes of one tree, followed from scan to scan. A process is placed in or out of the tree once, when
// it first appears (by its parent: a process outside never moves inside, and one inside that loses its parent
// is handed to this program, the subreaper); after that only the tree's own processes are read, so a scan
// costs little however busy the machine is.
class Tree {
public:
    // The summed proportional set sizes of the tree now, in KiB.
    long proportionalKiB() {
        const std::vector<pid_t> listed = listedProcesses();
        std::unordered_map<pid_t, Stat> fresh;
        const std::unordered_set<pid_t> seen(listed.begin(), listed.end());
        for (const pid_t pid : listed)
            if (!m_inside.count(pid))
                if (const auto stat = readStat(pid))
                    fresh[pid] = *stat;
        // A new process is inside when its parent is: this program (the command, or an orphan handed over), a
        // process already inside, or a new one found inside in turn.
        const auto parentInside = [&](pid_t parent) -> std::optional<bool> {
            if (parent == getpid())
                return true;
            if (const auto known = m_inside.find(parent); known != m_inside.end())
                return known->second;
            if (fresh.count(parent))
                return std::nullopt;
            return false;
        };
        for (bool placed = true; placed && !fresh.empty();) {
            placed = false;
            for (auto it = fresh.begin(); it != fresh.end();) {
                if (const auto inside = parentInside(it->second.parent)) {
                    m_inside[it->first] = *inside;
                    it = fresh.erase(it);
                    placed = true;
                } else {
                    ++it;
                }
            }
        }
        for (const auto& [pid, stat] : fresh) // parents and children that both appeared outside
            m_inside[pid] = false;
        std::erase_if(m_inside, [&](const auto& entry) { return !seen.count(entry.first); });
        long kib = 0;
        for (const auto& [pid, inside] : m_inside)
            if (inside)
                if (const auto size = pssOf(pid))
                    kib += *size;
        return kib;
    }

private:
    std::unordered_map<pid_t, bool> m_inside; // every listed process: in the tree or not
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kv_tree_peak REPORT COMMAND [ARG...]\n");
        return 2;
    }
    // Descendants left behind by an exiting parent stay in the tree, below this process.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("kv_tree_peak: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "kv_tree_peak: %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }

    std::atomic<bool> done{false};
    std::atomic<long> peakKiB{0};
    Tree tree;
    std::thread sampler([&] {
        while (!done.load()) {
            const long kib = tree.proportionalKiB();
            if (kib > peakKiB.load())
                peakKiB.store(kib);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The work is done when the whole tree is: orphans handed to this program are waited for too.
    double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    rusage orphan{};
    for (int ignored = 0; wait4(-1, &ignored, 0, &orphan) > 0 || errno == EINTR;) {
        usage.ru_maxrss = std::max(usage.ru_maxrss, orphan.ru_maxrss);
        cpu += seconds(orphan.ru_utime) + seconds(orphan.ru_stime);
    }
    const auto end = std::chrono::steady_clock::now();
    done.store(true);
    sampler.join();

    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const long sampledKiB = peakKiB.load();
    const long treeKiB = sampledKiB > 0 ? sampledKiB : long(usage.ru_maxrss);
    std::FILE* report = std::fopen(argv[1], "we");
    if (!report) {
        std::perror("kv_tree_peak: report");
        return 2;
    }
    std::fprintf(report, "%d %.3f %ld %.3f\n", exitStatus, std::chrono::duration<double>(end - start).count(),
                 treeKiB, cpu);
    std::fclose(report);
    return exitStatus;
}
