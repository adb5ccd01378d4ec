// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <optional>
#include <sys/types.h>

namespace kv::images {

// One svgrender process (SvgRenderProtocol.h) holding one parsed drawing, driven from the calling thread. A
// fault or a panic of librsvg, or a drawing that needs more memory than the process was given, ends that
// process alone. It dies with this process, and is stopped once this process stops writing (quitting); one that
// would start after that never starts.
class SvgRenderChild {
public:
    enum class State {
        Serving,          // the drawing is parsed: renders may be asked for
        Unreadable,       // the document is no SVG librsvg reads (reason(): librsvg's words)
        OutOfMemory,      // it needed more memory than it was given
        OverDataLimit,    // it needed more memory than the data-size limit this process inherited lets it have
        EndedFromOutside, // something outside ended it, as a session's end does (reason(): the signal's name)
        Stopped,          // it ended otherwise: a fault or a panic of librsvg (reason(): the last line it printed)
        NotStarted,       // the program could not be started (reason(): the system's words)
        Quitting,         // this process is quitting, and stopped it
    };

    // Starts `program`, allowing its work `memory` bytes beyond what it holds at its start, hands it `document`
    // and waits for its answer.
    SvgRenderChild(const QString& program, const QByteArray& document, qint64 memory);
    ~SvgRenderChild();
    SvgRenderChild(const SvgRenderChild&) = delete;
    SvgRenderChild& operator=(const SvgRenderChild&) = delete;

    State state() const { return m_state; }
    const QString& reason() const { return m_reason; }
    // The drawing's natural size in points (0 x 0 when it declares none).
    QSizeF naturalSize() const { return m_naturalSize; }

    // The drawing drawn over exactly `pixels`, as QImage::Format_ARGB32_Premultiplied. Nothing when it cannot be
    // drawn at that size, when librsvg refuses the drawing (then `refusal` gets its reason), or when the process
    // ended (state()).
    std::optional<QImage> render(QSize pixels, std::optional<QString>& refusal);

private:
    void start(const QString& program, qint64 memory);
    // Sends and receives whole, reading the error output meanwhile; false once the process has ended (state()
    // says how) or this process is quitting.
    bool exchange(const void* send, std::size_t sendBytes, void* receive, std::size_t receiveBytes);
    bool receive(void* into, std::size_t bytes) { return exchange(nullptr, 0, into, bytes); }
    std::optional<QString> receiveText();
    void readErrors();
    // The process ended or stopped answering as it should: waits for its end and tells why from it.
    void ended();
    void stop(State state);
    void closeChannels();

    pid_t m_pid = -1;
    int m_input = -1;  // its standard input
    int m_output = -1; // its standard output
    int m_errors = -1; // its error output
    QByteArray m_errorTail;
    State m_state = State::NotStarted;
    QString m_reason;
    QSizeF m_naturalSize;
};

} // namespace kv::images
