// SPDX-License-Identifier: MIT
#include "platform/images/SvgRenderChild.h"

#include "platform/Quitting.h"
#include "platform/images/SvgRenderProtocol.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::images {
namespace {

// Enough of the error output to find how the process ended: the allocators and a panic say it last.
constexpr qsizetype errorTailBytes = 16 * 1024;
// A reason longer than this is no reason: the process is not speaking the protocol.
constexpr quint32 longestText = 64 * 1024;
// How often a wait looks whether this process is quitting.
constexpr int quittingCheckMs = 100;

void closeOnce(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void nonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// An allocation that failed under the memory limit: glib's g_malloc and Rust's allocator end the process with
// these words, and libxml2 says its own before it falls over (a panic of librsvg says "panicked at" instead).
bool endedOutOfMemory(const QByteArray& errorTail) {
    const qsizetype rust = errorTail.lastIndexOf("memory allocation of ");
    return (rust >= 0 && errorTail.indexOf(" failed", rust) >= 0) || errorTail.contains("failed to allocate ")
           || errorTail.contains("Memory allocation failed");
}

// The signals a process gets from outside, none of which it sends itself: a session's end, a closed terminal,
// Ctrl+C, a kill.
bool endsFromOutside(int signal) {
    return signal == SIGTERM || signal == SIGHUP || signal == SIGINT || signal == SIGKILL;
}

QString lastLine(const QByteArray& errorTail) {
    const QList<QByteArray> lines = errorTail.trimmed().split('\n');
    // A panic's message is on its "panicked at" line, before the backtrace and the runtime's last words.
    for (const QByteArray& line : lines) {
        if (line.contains("panicked at"))
            return QString::fromUtf8(line.trimmed());
    }
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last().trimmed());
}

} // namespace

SvgRenderChild::SvgRenderChild(const QString& program, const QByteArray& document, qint64 memory) {
    start(program, memory);
    if (m_state != State::Serving)
        return;
    const quint64 length = quint64(document.size());
    quint32 reply = 0;
    if (!exchange(&length, sizeof length, nullptr, 0) || !exchange(document.constData(), std::size_t(document.size()), &reply, sizeof reply))
        return;
    if (reply == quint32(svgrender::Reply::Parsed)) {
        double sides[2] = {0, 0};
        if (receive(sides, sizeof sides))
            m_naturalSize = QSizeF(sides[0], sides[1]);
        return;
    }
    if (reply == quint32(svgrender::Reply::Unreadable)) {
        if (const std::optional<QString> why = receiveText()) {
            m_reason = why->trimmed();
            stop(State::Unreadable);
        }
        return;
    }
    stop(State::Stopped);
}

SvgRenderChild::~SvgRenderChild() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    closeChannels();
}

void SvgRenderChild::start(const QString& program, qint64 memory) {
    if (quitting::writingStopped()) {
        quitting::noteRefused();
        m_state = State::Quitting;
        return;
    }
    if (program.isEmpty()) {
        m_reason = QString::fromLocal8Bit(std::strerror(ENOENT));
        return;
    }
    QByteArray path = QFile::encodeName(program);
    QByteArray option(svgrender::memoryOption);
    QByteArray bytes = QByteArray::number(std::max<qint64>(memory, 0));
    char* const arguments[] = {path.data(), option.data(), bytes.data(), nullptr};
    // Its input is a socket, written with MSG_NOSIGNAL: a process that ended makes a write fail, not this
    // process end with SIGPIPE.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    int execFailure[2] = {-1, -1}; // carries errno when the program cannot be run; closed by a successful exec
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 || ::pipe2(output, O_CLOEXEC) != 0
        || ::pipe2(errors, O_CLOEXEC) != 0 || ::pipe2(execFailure, O_CLOEXEC) != 0) {
        m_reason = QString::fromLocal8Bit(std::strerror(errno));
        for (int* pair : {input, output, errors, execFailure}) {
            closeOnce(pair[0]);
            closeOnce(pair[1]);
        }
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe between fork and exec. The program dies with the thread that started it, also when a
        // kill gives this process no time to stop it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (::dup2(input[1], STDIN_FILENO) >= 0 && ::dup2(output[1], STDOUT_FILENO) >= 0
            && ::dup2(errors[1], STDERR_FILENO) >= 0)
            ::execv(arguments[0], arguments);
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(execFailure[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    closeOnce(input[1]);
    closeOnce(output[1]);
    closeOnce(errors[1]);
    closeOnce(execFailure[1]);
    m_input = input[0];
    m_output = output[0];
    m_errors = errors[0];
    if (pid < 0) {
        closeOnce(execFailure[0]);
        closeChannels();
        m_reason = QString::fromLocal8Bit(std::strerror(forkError));
        return;
    }
    m_pid = pid;
    int execError = 0;
    ssize_t got = 0;
    do {
        got = ::read(execFailure[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    closeOnce(execFailure[0]);
    if (got == ssize_t(sizeof execError)) {
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        closeChannels();
        m_reason = QString::fromLocal8Bit(std::strerror(execError));
        return;
    }
    nonBlocking(m_input);
    nonBlocking(m_output);
    nonBlocking(m_errors);
    m_state = State::Serving;
}

std::optional<QImage> SvgRenderChild::render(QSize pixels, std::optional<QString>& refusal) {
    if (m_state != State::Serving || pixels.isEmpty())
        return std::nullopt;
    const quint32 request[2] = {quint32(pixels.width()), quint32(pixels.height())};
    quint32 reply = 0;
    if (!exchange(request, sizeof request, &reply, sizeof reply))
        return std::nullopt;
    switch (svgrender::Reply(reply)) {
    case svgrender::Reply::Drawn: {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            // The pixels on their way cannot be taken: the process is of no more use.
            stop(State::Stopped);
            return std::nullopt;
        }
        // Cairo's ARGB32 is Qt's ARGB32_Premultiplied: both are premultiplied native-endian 32-bit words.
        for (int y = 0; y < pixels.height(); ++y) {
            if (!receive(image.scanLine(y), std::size_t(pixels.width()) * 4))
                return std::nullopt;
        }
        return image;
    }
    case svgrender::Reply::Refused:
        refusal = receiveText();
        return std::nullopt;
    case svgrender::Reply::NotDrawn:
        return std::nullopt;
    case svgrender::Reply::Parsed:
    case svgrender::Reply::Unreadable:
        break;
    }
    stop(State::Stopped);
    return std::nullopt;
}

std::optional<QString> SvgRenderChild::receiveText() {
    quint32 length = 0;
    if (!receive(&length, sizeof length))
        return std::nullopt;
    if (length > longestText) {
        stop(State::Stopped);
        return std::nullopt;
    }
    QByteArray text(qsizetype(length), Qt::Uninitialized);
    if (!receive(text.data(), length))
        return std::nullopt;
    return QString::fromUtf8(text);
}

bool SvgRenderChild::exchange(const void* send, std::size_t sendBytes, void* receive, std::size_t receiveBytes) {
    const auto* out = static_cast<const char*>(send);
    auto* in = static_cast<char*>(receive);
    while (sendBytes > 0 || receiveBytes > 0) {
        if (m_state != State::Serving)
            return false;
        if (quitting::writingStopped()) {
            quitting::noteRefused();
            stop(State::Quitting);
            return false;
        }
        pollfd watched[3] = {{m_errors, POLLIN, 0},
                             {receiveBytes > 0 ? m_output : -1, POLLIN, 0},
                             {sendBytes > 0 ? m_input : -1, POLLOUT, 0}};
        if (::poll(watched, 3, quittingCheckMs) < 0) {
            if (errno == EINTR)
                continue;
            stop(State::Stopped);
            return false;
        }
        if (watched[0].revents != 0)
            readErrors();
        if (watched[1].revents != 0) {
            const ssize_t got = ::read(m_output, in, receiveBytes);
            if (got > 0) {
                in += got;
                receiveBytes -= std::size_t(got);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                ended();
                return false;
            }
        }
        if (watched[2].revents != 0) {
            // At most a megabyte at a time: the error output is read between pieces.
            const ssize_t put = ::send(m_input, out, std::min<std::size_t>(sendBytes, 1 << 20), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put > 0) {
                out += put;
                sendBytes -= std::size_t(put);
            } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
                ended();
                return false;
            }
        }
    }
    return true;
}

void SvgRenderChild::readErrors() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_errors, buffer, sizeof buffer);
        if (got > 0) {
            m_errorTail.append(buffer, got);
            if (m_errorTail.size() > errorTailBytes)
                m_errorTail.remove(0, m_errorTail.size() - errorTailBytes);
            continue;
        }
        if (got == 0) // the process has closed it: it is ending
            closeOnce(m_errors);
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
}

void SvgRenderChild::ended() {
    closeOnce(m_input);
    // Its last words, up to the end of its error output, which comes as it ends.
    while (m_errors >= 0) {
        if (quitting::writingStopped()) {
            quitting::noteRefused();
            stop(State::Quitting);
            return;
        }
        pollfd watched{m_errors, POLLIN, 0};
        if (::poll(&watched, 1, quittingCheckMs) > 0)
            readErrors();
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(m_pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    m_pid = -1;
    closeChannels();
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    m_reason = lastLine(m_errorTail);
    if (exitCode == svgrender::outOfMemoryAtDataLimitStatus) {
        m_state = State::OverDataLimit;
    } else if (exitCode == svgrender::outOfMemoryStatus || (signal != 0 && endedOutOfMemory(m_errorTail))) {
        m_state = State::OutOfMemory;
    } else if (endsFromOutside(signal)) {
        const char* name = ::sigabbrev_np(signal);
        m_reason = name ? QStringLiteral("SIG") + QString::fromLatin1(name) : QString::number(signal);
        m_state = State::EndedFromOutside;
    } else {
        m_state = State::Stopped;
    }
}

void SvgRenderChild::stop(State state) {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    closeChannels();
    m_state = state;
}

void SvgRenderChild::closeChannels() {
    closeOnce(m_input);
    closeOnce(m_output);
    closeOnce(m_errors);
}

} // namespace kv::images
