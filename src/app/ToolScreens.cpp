// SPDX-License-Identifier: MIT
// The one place that says which screen each tool shows.
#include "app/ScreenFactory.h"
#include "screens/files/dummy/DummyFileGeneratorView.h"
#include "screens/files/rename/BatchRenameView.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/images/resize/ImageResizeView.h"

namespace kv {

// Each maker builds a new view on every call, handing on the context and the parent and passing
// nullptr as the second argument. Through the parent, the widget falls under Qt's parent
// ownership.
ScreenFactory ScreenFactory::standard() {
    ScreenFactory factory;
    // The makers are stored in a map keyed by tool, so their order here does not matter. All five
    // SidebarItem values get one, so create never falls back to a blank screen with this factory.
    factory.add(SidebarItem::ImageCompress, [](const ScreenContext& context, QWidget* parent) -> QWidget* {
        return new ImageCompressView(context, nullptr, parent);
    });
    factory.add(SidebarItem::ImageConverter, [](const ScreenContext& context, QWidget* parent) -> QWidget* {
        return new ImageConverterView(context, nullptr, parent);
    });
    factory.add(SidebarItem::ImageResize, [](const ScreenContext& context, QWidget* parent) -> QWidget* {
        return new ImageResizeView(context, nullptr, parent);
    });
    factory.add(SidebarItem::DummyFileGenerator, [](const ScreenContext& context, QWidget* parent) -> QWidget* {
        return new DummyFileGeneratorView(context, nullptr, parent);
    });
    factory.add(SidebarItem::BatchRename, [](const ScreenContext& context, QWidget* parent) -> QWidget* {
        return new BatchRenameView(context, nullptr, parent);
    });
    // The filled factory is returned by value, together with its map of makers.
    return factory;
}

} // namespace kv
