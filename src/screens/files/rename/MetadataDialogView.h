// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollArea>
#include <QStringList>

namespace kv {

class BatchRenameViewModel;

// The placeholder help: every placeholder a template may hold, with its description, in three groups (image
// size and shape, file information, the rest), then three example templates. Reads the model once, when
// built; the image group is there only while the list is empty or holds an image.
class MetadataDialogView : public QScrollArea {
    Q_OBJECT
public:
    explicit MetadataDialogView(const BatchRenameViewModel& model, QWidget* parent = nullptr);

    // The tokens of each group as shown, in order; a group that is absent is empty.
    const QStringList& imageTokens() const { return m_image; }
    const QStringList& fileInfoTokens() const { return m_fileInfo; }
    const QStringList& otherTokens() const { return m_other; }

private:
    QStringList m_image;
    QStringList m_fileInfo;
    QStringList m_other;
};

} // namespace kv
