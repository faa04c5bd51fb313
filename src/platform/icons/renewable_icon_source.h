#pragma once
// An icon source that can be built anew while renders go on: the icon themes note at construction
// which of their folders exist, so when the install watcher sees the icon folders change (a first
// Flatpak makes its exported hicolor folders, a theme is installed) the source is made again and icons
// that arrived in new folders are found.
//
// Threads: construct and renew() on the main thread (making a source may read the desktop's theme
// name there); render() from any number of threads at once. A render already running finishes with the
// source it started with.

#include "platform/icons/icon_source.h"

#include <functional>
#include <memory>
#include <mutex>

namespace veyra {

class RenewableIconSource final : public IconSource {
public:
    using Make = std::function<std::shared_ptr<const IconSource>()>;

    // Calls `make` once now and once per renew(); a null result renders nothing (the generic icon).
    explicit RenewableIconSource(Make make);

    QImage render(const QString& path, int edgePixels) const override;
    void renew();

private:
    std::shared_ptr<const IconSource> current() const;

    Make make;
    mutable std::mutex lock;
    std::shared_ptr<const IconSource> source; // under lock
};

} // namespace veyra
