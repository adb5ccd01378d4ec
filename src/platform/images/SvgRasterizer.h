// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DecodeBudget.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

namespace images {

class SvgRenderChild;

// A first guess of what librsvg holds while it reads and draws `document`, apart from the pixels it draws into:
// its tree of the document (about 1.4 KB an element, measured on generated documents of a million elements, from
// empty groups to styled rectangles) and some 20 bytes for each byte of attributes and text, the bytes themselves
// included. The elements are counted, not guessed from the length: a million empty groups take as much as a
// million circles in a seventh of the bytes. What the guess cannot see (entities, filters, compression) the
// drawing's process finds out by running out of it.
qint64 svgDocumentBytes(const QByteArray& document);

} // namespace images

// Renders SVG files faithfully (librsvg), in a process of its own (the svgrender program) held to the memory the
// decode budget granted it: a fault or a panic of librsvg, or a drawing that needs more memory than granted, ends
// that process and not this one. Files the SVG refers to outside itself are never loaded.
//
// A file is read and parsed once, then drawn at as many sizes as its job needs. A drawing is parsed only once the
// decode budget admits the first guess of what librsvg will hold of it (images::svgDocumentBytes) and what the
// caller's largest render will hold beside, in one admission, and holds that share while it lives: however many
// large drawings are dropped at once, they wait for each other as large photos do. One that needs more than its
// share gives it back and asks for four times as much, then for the whole budget (running alone); one that needs
// more than the whole budget is refused with that reason, and one that needs more than the data-size limit this
// process inherited (ulimit -d) with that one. Small drawings stay under the budget's small limit and never wait.
//
// Only what the drawing's process does to itself (a panic, an abort, a fault) fails the drawing as librsvg's:
// a process ended from outside (a session's end, a closed terminal, a kill) is started again, a few times at
// most, and once this process quits, the drawing stops as cut short.
//
// Not for two threads at once: one job's renders run one after another.
class SvgRasterizer {
public:
    // Reads and parses the file; `renderBytes`: what the largest render the caller will make holds at its peak
    // (DecodeBudget::bytesFor its pixels, say). Nothing when the file cannot be read, is no SVG librsvg can read,
    // or cannot be read within the budget or at all (librsvg stopped on it); then `whyNot`, when given, says why
    // as a sentence for people.
    static std::optional<SvgRasterizer> open(const QString& path, qint64 renderBytes,
                                             DecodeBudget& budget = DecodeBudget::shared(), QString* whyNot = nullptr);
    // The same for a drawing's bytes; `label` names it in the log.
    static std::optional<SvgRasterizer> fromDocument(QByteArray document, const QString& label, qint64 renderBytes,
                                                     DecodeBudget& budget = DecodeBudget::shared(),
                                                     QString* whyNot = nullptr);
    // The same within a share of the budget the caller already holds, `heldBytes` for the document and its
    // renders: it never waits for more (a job that holds memory never waits for more), so a drawing that needs
    // more than that is refused.
    static std::optional<SvgRasterizer> withinHeldShare(QByteArray document, qint64 heldBytes, QString* whyNot = nullptr);
    // The natural size of the drawing in a file, read under the budget like any parse; nothing as open().
    static std::optional<QSizeF> naturalSizeOf(const QString& path, DecodeBudget& budget = DecodeBudget::shared(),
                                               QString* whyNot = nullptr);

    // The drawing's natural size in points. A size with a side of 0 or less means the drawing declares no usable
    // size.
    QSizeF naturalSize() const { return m_naturalSize; }
    // The whole drawing scaled into exactly `pixels` (callers keep the aspect ratio where they want it), on a
    // transparent background, as QImage::Format_ARGB32_Premultiplied; nothing when it cannot be rendered at that
    // size. Once librsvg has refused the drawing, stopped on it or needed more than the whole budget, every
    // further render fails at once, and refusal() says why as a sentence for people, quoting librsvg's own words
    // when it refused.
    std::optional<QImage> render(QSize pixels);
    const std::optional<QString>& refusal() const { return m_refusal; }

    // Where the svgrender program is; by default the application's Tools folder. Programs laid out otherwise
    // (tests, benchmarks) name it before their first drawing.
    static void setProgram(const QString& path);

    SvgRasterizer(SvgRasterizer&&) noexcept;
    SvgRasterizer& operator=(SvgRasterizer&&) noexcept;
    ~SvgRasterizer();

private:
    SvgRasterizer(QByteArray document, QString label, DecodeBudget* budget, qint64 share);
    static std::optional<SvgRasterizer> opened(SvgRasterizer drawing, QString* whyNot);
    // Starts a process for the drawing under the current share; on running out of memory, under larger shares
    // while there are any. False when it cannot go on: then `whyNot` says why.
    bool start(QString& whyNot);
    // After the process ended, whether a new one is to try again: in a larger share after it ran out of memory,
    // or as it was after something outside ended it (a few times at most).
    bool startsAgain();
    // Gives back the share and asks for the next larger one; false when there is none (or none may be asked for).
    bool growShare();
    // Why the process ended, as a sentence for people.
    QString whyEnded() const;

    QByteArray m_document;
    QString m_label;
    DecodeBudget* m_budget = nullptr; // none: the caller holds the share
    qint64 m_share = 0;
    bool m_grown = false;
    int m_endsFromOutside = 0;
    DecodeBudget::Ticket m_memory; // declared before the process: given back only once the process is gone
    std::unique_ptr<images::SvgRenderChild> m_child;
    QSizeF m_naturalSize;
    std::optional<QString> m_refusal;
};

} // namespace kv
