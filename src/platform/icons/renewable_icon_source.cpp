#include "platform/icons/renewable_icon_source.h"

namespace veyra {

RenewableIconSource::RenewableIconSource(Make m)
    : make(std::move(m))
{
    renew();
}

std::shared_ptr<const IconSource> RenewableIconSource::current() const
{
    std::lock_guard guard(lock);
    return source;
}

QImage RenewableIconSource::render(const QString& path, int edgePixels) const
{
    // The copy keeps the source alive for this render even if it is replaced meanwhile.
    const auto now = current();
    return now ? now->render(path, edgePixels) : QImage();
}

void RenewableIconSource::renew()
{
    // Made outside the lock: building a theme reads index files, and renders need not wait for it.
    auto next = make ? make() : nullptr;
    std::lock_guard guard(lock);
    source = std::move(next);
}

} // namespace veyra
