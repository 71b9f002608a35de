// tarrowick-stats: the statistics collector. Receives the game's records, keeps them in SQLite or PostgreSQL, and
// shows them on a dashboard.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "collector/Options.h"
#include "collector/Service.h"
#include "collector/Storage.h"
#include "collector/Writer.h"

int main(int argc, char** argv) {
    using namespace collector;
    std::string error;
    bool help = false;
    const std::optional<Options> parsed = Options::Parse(argc, argv, error, help);
    if (help) {
        std::fputs(Options::Usage(), stdout);
        return 0;
    }
    if (!parsed) {
        std::fprintf(stderr, "tarrowick-stats: %s\n%s", error.c_str(), Options::Usage());
        return 2;
    }
    const Options& options = *parsed;

    // SIGTERM and SIGINT are taken by one thread below; every other thread is created with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away while it is answered must not end the process.
    signal(SIGPIPE, SIG_IGN);

    const std::string database = options.Database.empty() ? DefaultDatabasePath() : options.Database;
    std::unique_ptr<Storage> storage = MakeStorage(database, options.SqliteFullSync);
    try {
        storage->Open();
    } catch (const StorageError& e) {
        std::fprintf(stderr, "tarrowick-stats: %s\n", e.what());
        return 1;
    }

    Writer writer(*storage);
    Service service(options, *storage, writer);
    if (!service.Bind(error)) {
        std::fprintf(stderr, "tarrowick-stats: %s\n", error.c_str());
        return 1;
    }
    const std::string base = service.BaseUrl();
    std::printf("tarrowick-stats: listening on %s (database %s)\n", base.c_str(), storage->Describe().c_str());
    std::printf("tarrowick-stats: records to %s/api/game-stats, dashboard at %s/%s\n", base.c_str(), base.c_str(),
                options.WebDir.empty() ? "" : "dashboard/");
    if (!options.WebDir.empty()) std::printf("tarrowick-stats: the game at %s/\n", base.c_str());
    std::fflush(stdout);

    std::thread stopper([&service, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "tarrowick-stats: stopping (signal %d): finishing the requests in flight\n", signal);
        service.Stop();
    });
    service.Run();
    // Every request has been answered; commit anything still queued, then leave.
    writer.Close();
    std::fprintf(stderr, "tarrowick-stats: stopped; %llu records stored since start\n",
                 static_cast<unsigned long long>(writer.Committed()));
    // The stopper thread may still wait when Run ended on its own (it cannot, short of a failure): wake it.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
