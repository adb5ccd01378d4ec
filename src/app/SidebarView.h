// SPDX-License-Identifier: MIT
#pragma once

#include "app/Sidebar.h"

#include <QListView>

namespace kv {

// The tool list of the main window: a header per section, then its tools, each with its symbol, title and
// subtitle. Exactly one tool is selected at all times: clicks on headers or empty space and Ctrl+clicks on the
// selected tool change nothing.
class SidebarView : public QListView {
    Q_OBJECT
public:
    explicit SidebarView(QWidget* parent = nullptr);

    // Shows the tool as selected, without reporting it as the user's choice.
    void setSelectedItem(SidebarItem item);
    SidebarItem selectedItem() const;
    // The row of a tool (for tests and keyboard focus).
    QModelIndex indexOf(SidebarItem item) const;
    // Whether the tool's row has room for its whole subtitle at the sidebar's present width.
    bool showsWholeSubtitle(SidebarItem item) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user chose a tool (click or keyboard).
    void itemChosen(kv::SidebarItem item);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:

    bool m_settingSelection = false;
};

} // namespace kv
