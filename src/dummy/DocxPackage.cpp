// SPDX-License-Identifier: MIT
#include "dummy/DocxPackage.h"

#include "dummy/DocumentText.h"
#include "platform/StoredZipWriter.h"

namespace kv::docx {
namespace {

// Also the key writePackage uses to find the part to swap for its padded form.
const QString contentTypesPath = QStringLiteral("[Content_Types].xml");
const char* const xmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// The padding part needs a content type of its own, or word processors call the package damaged; a package
// without it leaves the line out, which keeps the smallest package small.
const char* const paddingContentType = R"(    <Default Extension="bin" ContentType="application/octet-stream"/>)" "\n";

// The two forms differ only by the padding line, so the padded one is exactly
// qstrlen(paddingContentType) bytes longer; writePackage counts on that.
QByteArray contentTypes(bool withPadding) {
    return QByteArray(xmlDeclaration) + "\n"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)" "\n"
        R"(    <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)" "\n"
        R"(    <Default Extension="xml" ContentType="application/xml"/>)" "\n"
        + QByteArray(withPadding ? paddingContentType : "") +
        R"(    <Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)" "\n"
        R"(    <Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)" "\n"
        "</Types>";
}

QByteArray packageRelationships() {
    return QByteArray(xmlDeclaration) + "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" "\n"
        R"(    <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)" "\n"
        R"(    <Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)" "\n"
        "</Relationships>";
}

// The timestamp goes in unescaped: Qt::ISODate text is digits, '-', ':', 'T' and 'Z', none of
// which XML escapes.
QByteArray coreProperties(const QByteArray& timestamp) {
    return QByteArray(xmlDeclaration) + "\n"
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
        R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
        R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)" "\n"
        "    <dc:title>Dummy Document</dc:title>\n"
        "    <dc:creator>Kestrovane</dc:creator>\n"
        "    <cp:lastModifiedBy>Kestrovane</cp:lastModifiedBy>\n"
        "    <cp:revision>1</cp:revision>\n"
        R"(    <dcterms:created xsi:type="dcterms:W3CDTF">)" + timestamp + "</dcterms:created>\n"
        R"(    <dcterms:modified xsi:type="dcterms:W3CDTF">)" + timestamp + "</dcterms:modified>\n"
        "</cp:coreProperties>";
}

// The main document refers to no other part, so its relationships list is empty.
QByteArray documentRelationships() {
    return QByteArray(xmlDeclaration) + "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" "\n"
        "</Relationships>";
}

// xml:space="preserve" keeps spaces at the ends of the run's text; `body` must already be escaped.
QByteArray document(const QByteArray& body) {
    return QByteArray(xmlDeclaration) + "\n"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" "\n"
        "    <w:body>\n"
        "        <w:p>\n"
        "            <w:r>\n"
        R"(                <w:t xml:space="preserve">)" + body + "</w:t>\n"
        "            </w:r>\n"
        "        </w:p>\n"
        "    </w:body>\n"
        "</w:document>";
}

// The size is the byte count of the UTF-8 data, taken before the data is moved.
StructureFile part(const QString& path, QByteArray data) {
    const qint64 size = data.size();
    return StructureFile{std::move(data), path, size};
}

} // namespace

// Forbidden characters are dropped before escaping, and content types are built without the
// padding line, so minimumSize counts the smallest package.
QList<StructureFile> buildStructureFiles(const QString& bodyText, const QDateTime& created) {
    const QByteArray body = documenttext::escapeXml(documenttext::withoutXmlForbidden(bodyText)).toUtf8();
    const QByteArray timestamp = created.toUTC().toString(Qt::ISODate).toUtf8();
    return {
        part(contentTypesPath, contentTypes(false)),
        part(QStringLiteral("_rels/.rels"), packageRelationships()),
        part(QStringLiteral("docProps/core.xml"), coreProperties(timestamp)),
        part(QStringLiteral("word/_rels/document.xml.rels"), documentRelationships()),
        part(QStringLiteral("word/document.xml"), document(body)),
    };
}

qint64 minimumSize(const QList<StructureFile>& parts) {
    // The archive's end record plus, for each part, its entry headers, which vary with the path's
    // length, and its bytes.
    qint64 size = StoredZipWriter::endRecordSize;
    for (const StructureFile& p : parts)
        size += StoredZipWriter::entryOverhead(p.relativePath) + p.uncompressedSize;
    return size;
}

qint64 writePackage(const QList<StructureFile>& parts, qint64 targetSize, StreamingFile& file) {
    // The padding part costs its headers and its content type.
    const qint64 paddingCost = StoredZipWriter::entryOverhead(paddingPath) + qint64(qstrlen(paddingContentType));
    // The bytes to add beyond the smallest package; zero writes the parts unchanged.
    const qint64 room = targetSize - minimumSize(parts);
    // A copy, so that swapping or growing a part leaves the caller's list as it was.
    QList<StructureFile> written = parts;
    qint64 padding = -1; // no padding part
    // The zero-byte part must have at least one byte, so when room equals paddingCost the
    // blank-space branch takes it. Otherwise the total is minimum + paddingCost + (room -
    // paddingCost), which is targetSize.
    if (room > paddingCost) {
        padding = room - paddingCost;
        // Replaced in place, so content types keeps its position in the archive.
        for (StructureFile& p : written) {
            if (p.relativePath == contentTypesPath)
                p = part(contentTypesPath, contentTypes(true));
        }
    } else if (room > 0) {
        // Too little room for the padding part: blank space after the root element of the smallest part (XML
        // allows it there) takes up the difference.
        auto smallest = std::min_element(written.begin(), written.end(), [](const auto& a, const auto& b) {
            // On equal sizes min_element gives the first, so the choice is stable.
            return a.uncompressedSize < b.uncompressedSize;
        });
        smallest->data += QByteArray(room, '\n');
        // Keeps the recorded size matching the data that now holds `room` more bytes.
        smallest->uncompressedSize = smallest->data.size();
    }

    StoredZipWriter zip(file);
    for (const StructureFile& p : written)
        zip.addEntry(p.relativePath, p.data);
    // The padding part is written last, after every XML part.
    if (padding >= 0)
        zip.addZeroEntry(paddingPath, padding);
    // The caller compares this with targetSize and with the file's own size.
    return zip.size();
}

} // namespace kv::docx
