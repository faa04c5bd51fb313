// A child for the icon tests: decodes one icon file and prints whether an image came out and the
// largest single allocation the process asked for meanwhile ("null 1234" or "image 1234"). It stands
// in for malloc, calloc and realloc (glibc's own do the work), so a decoder that reserves what a file
// merely declares shows up even when the reservation fails. The address space is capped as well, so
// such a decoder costs the machine nothing here.
#include "platform/icons/icon_decoder.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {
std::atomic<std::size_t> largest { 0 };

void note(std::size_t size)
{
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) { }
}
} // namespace

extern "C" void* malloc(std::size_t size)
{
    note(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    note(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    note(size);
    return __libc_realloc(pointer, size);
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    constexpr rlim_t cap = rlim_t(512) << 20;
    const rlimit limit { cap, cap };
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 4;
    const QByteArray data = file.readAll();
    largest = 0; // what reading the file took is not the decoder's
    const QImage image = veyra::IconDecoder::decodeData(data, std::atoi(argv[2]));
    std::printf("%s %zu\n", image.isNull() ? "null" : "image", largest.load());
    return 0;
}
