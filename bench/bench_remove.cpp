#include "fileops/FileOperations.h"

#include <QByteArray>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>

using namespace tarnwick;

// Removes each folder given with the clean-up's permanent removal and prints the
// time it took; compared with `rm -rf` on identical copies by run.sh. Destroys
// its arguments: point it only at scratch copies.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs("usage: bench_remove FOLDER...   (removes every FOLDER for good)\n", stderr);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const FileOpResult result = FileOperations::removePath(QByteArray(argv[i]));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("removed=%s ok=%d ms=%.1f\n", argv[i], result.ok() ? 1 : 0, ms);
        if (!result.ok()) {
            std::fprintf(stderr, "bench_remove: %s (errno %d): %s\n", result.path.constData(), result.errorCode,
                         result.message.toLocal8Bit().constData());
            status = 1;
        }
    }
    return status;
}
