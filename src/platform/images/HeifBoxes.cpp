// SPDX-License-Identifier: MIT
#include "platform/images/HeifBoxes.h"

#include "platform/images/Orientation.h"

#include <QList>
#include <QTransform>

#include <optional>

namespace kv::images {
namespace {

struct Box {
    QByteArray type;
    qsizetype payload = 0; // first byte after the header
    qsizetype end = 0;
};

quint64 readBig(const QByteArray& bytes, qsizetype at, int length) {
    quint64 value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | uchar(bytes.at(at + i));
    return value;
}

// The boxes between `begin` and `end`, stopping at the first one that does not fit.
QList<Box> boxes(const QByteArray& bytes, qsizetype begin, qsizetype end) {
    QList<Box> found;
    qsizetype at = begin;
    while (at + 8 <= end) {
        quint64 size = readBig(bytes, at, 4);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > end)
                break;
            size = readBig(bytes, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(end - at);
        }
        if (size < quint64(header) || size > quint64(end - at))
            break;
        found.append(Box{bytes.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return found;
}

const Box* child(const QList<Box>& list, const char* type) {
    for (const Box& box : list) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

// The 1-based property indices associated with one item, in the order the file lists them.
QList<int> propertyIndices(const QByteArray& bytes, const Box& ipma, quint32 itemId) {
    QList<int> indices;
    qsizetype at = ipma.payload;
    if (at + 8 > ipma.end)
        return indices;
    const int version = uchar(bytes.at(at));
    const bool wideIndex = readBig(bytes, at + 1, 3) & 1;
    const quint64 entries = readBig(bytes, at + 4, 4);
    at += 8;
    for (quint64 e = 0; e < entries; ++e) {
        const int idLength = version < 1 ? 2 : 4;
        if (at + idLength + 1 > ipma.end)
            break;
        const quint64 id = readBig(bytes, at, idLength);
        const int count = uchar(bytes.at(at + idLength));
        at += idLength + 1;
        const int entryLength = wideIndex ? 2 : 1;
        if (at + qsizetype(count) * entryLength > ipma.end)
            break;
        for (int i = 0; i < count; ++i) {
            const quint64 value = readBig(bytes, at, entryLength);
            at += entryLength;
            if (id == itemId)
                indices.append(int(value & (wideIndex ? 0x7FFF : 0x7F)));
        }
    }
    return indices;
}

// One transformation of the file: anticlockwise quarter turns, or a mirror. Mirror axis 0 swaps top and
// bottom, 1 left and right: the reading libheif's decoder gives the box, so the orientation reported matches
// the pixels it returns.
struct Step {
    int quarterTurns = 0;
    int mirrorAxis = -1;
};

// Applies the transformations to a small image with distinct pixels and finds the orientation that matches.
int orientationOf(const QList<Step>& steps) {
    QImage probe(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        probe.setPixel(i % 3, i / 3, qRgb(40 * i, 0, 0));
    QImage moved = probe;
    for (const Step& step : steps) {
        if (step.mirrorAxis >= 0)
            moved = moved.mirrored(step.mirrorAxis == 1, step.mirrorAxis == 0);
        else
            moved = moved.transformed(QTransform().rotate(-90 * step.quarterTurns));
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        if (applyOrientation(probe, orientation) == moved)
            return orientation;
    }
    return 1;
}

// The boxes of the file's "meta" box, and the number of its primary item.
struct MetaBoxes {
    QList<Box> children;
    quint32 primary = 0;
};

std::optional<MetaBoxes> metaBoxes(const QByteArray& bytes) {
    const QList<Box> top = boxes(bytes, 0, bytes.size());
    const Box* meta = child(top, "meta");
    if (!meta)
        return std::nullopt;
    MetaBoxes found;
    found.children = boxes(bytes, meta->payload + 4, meta->end); // full box
    const Box* pitm = child(found.children, "pitm");
    if (!pitm || pitm->payload + 6 > pitm->end)
        return std::nullopt;
    const bool wideId = uchar(bytes.at(pitm->payload)) >= 1;
    if (wideId && pitm->payload + 8 > pitm->end)
        return std::nullopt;
    found.primary = quint32(readBig(bytes, pitm->payload + 4, wideId ? 4 : 2));
    return found;
}

} // namespace

QByteArray heifPrimaryItemType(const QByteArray& bytes) {
    const std::optional<MetaBoxes> meta = metaBoxes(bytes);
    const Box* iinf = meta ? child(meta->children, "iinf") : nullptr;
    if (!iinf || iinf->payload + 6 > iinf->end)
        return {};
    const int version = uchar(bytes.at(iinf->payload));
    for (const Box& infe : boxes(bytes, iinf->payload + (version == 0 ? 6 : 8), iinf->end)) {
        // Item types are named from version 2 on: the item's number (2 or 4 bytes), a protection index, the type.
        if (infe.type != "infe" || infe.payload + 4 > infe.end)
            continue;
        const int infeVersion = uchar(bytes.at(infe.payload));
        const int idLength = infeVersion == 2 ? 2 : 4;
        if (infeVersion < 2 || infe.payload + 4 + idLength + 2 + 4 > infe.end)
            continue;
        if (readBig(bytes, infe.payload + 4, idLength) == meta->primary)
            return bytes.mid(infe.payload + 4 + idLength + 2, 4);
    }
    return {};
}

int heifOrientation(const QByteArray& bytes) {
    const std::optional<MetaBoxes> meta = metaBoxes(bytes);
    const Box* iprp = meta ? child(meta->children, "iprp") : nullptr;
    if (!iprp)
        return 1;
    const quint32 primary = meta->primary;
    const QList<Box> iprpChildren = boxes(bytes, iprp->payload, iprp->end);
    const Box* ipco = child(iprpChildren, "ipco");
    if (!ipco)
        return 1;
    const QList<Box> properties = boxes(bytes, ipco->payload, ipco->end);
    QList<Step> steps;
    for (const Box& ipma : iprpChildren) {
        if (ipma.type != "ipma")
            continue;
        for (const int index : propertyIndices(bytes, ipma, primary)) {
            if (index < 1 || index > properties.size())
                continue;
            const Box& property = properties.at(index - 1);
            if (property.payload >= property.end)
                continue;
            const int value = uchar(bytes.at(property.payload));
            if (property.type == "irot")
                steps.append(Step{value & 3, -1});
            else if (property.type == "imir")
                steps.append(Step{0, value & 1});
        }
    }
    return steps.isEmpty() ? 1 : orientationOf(steps);
}

} // namespace kv::images
