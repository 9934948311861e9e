/*
 * Exercises threads, the mutex and dynamic library loading. Two threads add to one counter under a
 * shared mutex; the library test checks how private library paths are built from the application
 * folder, then opens, queries and closes a real library.
 */
#include "PL_Thread.h"
#include "PL_Dll.h"
#include "PL_Mutex.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

struct Shared
{
    PL_Mutex mutex;
    int counter = 0;
};

// Runs on both threads. The increment is a read, an add and a write, so without the lock the
// threads could lose each other's updates.
void AddMany(void* argument)
{
    auto* shared = static_cast<Shared*>(argument);
    for (int i = 0; i < 100000; ++i) {
        shared->mutex.Lock();
        ++shared->counter;
        shared->mutex.Unlock();
    }
}

} // namespace

TEST(PLThread, SimpleThreadsRunTheirFunctionUnderTheMutex)
{
    Shared shared;
    PL_SimpleThread a(&AddMany, &shared);
    PL_SimpleThread b(&AddMany, &shared);
    a.Start();
    b.Start();
    // Both waits must finish before the counter is read and before shared goes out of scope, since
    // the threads hold a pointer to it. The total is then 2 * 100000 = 200000.
    ASSERT_TRUE(a.wait());
    ASSERT_TRUE(b.wait());
    EXPECT_EQ(shared.counter, 200000);
    // Success is 0, and getting the lock here shows that the worker threads left the mutex free.
    EXPECT_EQ(shared.mutex.Lock(), 0);
    EXPECT_EQ(shared.mutex.Unlock(), 0);
}

TEST(PLDll, PrivateLibraryPathsAndLoading)
{
    // Without an application object the program's folder is unknown.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        EXPECT_TRUE(DllBuildFrameworkName("libpanda").isEmpty());
        // QCoreApplication keeps referring to argc and argv, so they are static and outlive it.
        static int argc = 1;
        static char name[] = "PortLib_tests";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Pellar"));
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/Pellar");
    const QString expected = QDir::cleanPath(folder);
    EXPECT_EQ(DllBuildFrameworkName("libpanda"), expected + QStringLiteral("/libpanda"));
    // A null name falls back to the file name dummy in the same folder.
    EXPECT_EQ(DllBuildFrameworkName(nullptr), expected + QStringLiteral("/dummy"));
    EXPECT_EQ(oswUtil::getDynamicLibPath(QStringLiteral("libx.so")), expected + QStringLiteral("/libx.so"));

    EXPECT_EQ(DllOpen(expected + QStringLiteral("/libpanda")), nullptr);
    EXPECT_FALSE(DllError().isEmpty());

    // zlib's development link stands in for a private library.
    void* handle = DllOpen(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz"));
    if (!handle)
        GTEST_SKIP() << "libz.so not installed";
    EXPECT_NE(DllSymbol(handle, "zlibVersion"), nullptr);
    EXPECT_EQ(DllSymbol(handle, "noSuchSymbol"), nullptr);
    EXPECT_FALSE(DllError().isEmpty());
    EXPECT_EQ(DllClose(handle), 0);
}
