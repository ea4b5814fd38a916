// Every view of the application, with what it takes to show one: its QML
// file, its size and how its model is made from a data directory. The load
// test, the screenshot tool and the UI benchmark all run over this table.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore::testing {

struct ViewEntry {
  std::string_view name;
  // Below qrc:/qt/qml/Lumivore/: "overview/OverviewPage.qml", or a test view of
  // the testing module, "Testing/TokenSheet.qml".
  std::string_view qml;
  QSize size;
  // Makes the view's model over a data directory; empty for views that
  // need none. The model goes to the view as its "model" property.
  std::function<std::unique_ptr<QObject>(const std::filesystem::path& data_dir)> make_model;
  // Set for what is drawn by widgets rather than QML (the status item's
  // menu): the picture itself in the installed theme's mode; `qml` is then
  // empty.
  std::function<lumivore_core::Result<QImage>(const std::filesystem::path& data_dir, bool dark)> picture{};
  // Jobs the model keeps running while it is shown (a report being
  // written); they end when the model goes.
  int held_jobs = 0;

  QUrl url() const;
};

std::span<const ViewEntry> view_catalogue();

// The entry named `name`, or null.
const ViewEntry* find_view(std::string_view name);

// The entry at `index` as a test case's name: its name with what a test
// name may not hold made "_".
std::string view_test_name(std::size_t index);

}  // namespace lumivore::testing
