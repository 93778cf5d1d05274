// turn_handoff [COUNT]: two threads hand a turn back and forth COUNT times
// (default 40000) through platform/threads.h's lock and condition, and the
// time per hand-off is printed. What the conversion in parts pays for each
// wait and wake; under Wine it shows whether a wait is a round trip to its server.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/threads.h"

namespace {

struct turn_game {
    objmap::thread_lock lock;
    objmap::thread_condition turn_moved;
    long turn = 0;  // even: the first thread's, odd: the second's
    long count = 0;
};

void play(turn_game* game, long parity) {
    objmap::lock_thread_lock(&game->lock);
    while (game->turn < game->count) {
        if (game->turn % 2 == parity) {
            ++game->turn;
            objmap::wake_one_waiter(&game->turn_moved);
        } else {
            objmap::wait_thread_condition(&game->turn_moved, &game->lock);
        }
    }
    objmap::unlock_thread_lock(&game->lock);
}

void play_second(void* context) {
    play(static_cast<turn_game*>(context), 1);
}

}  // namespace

int main(int argc, char** argv) {
    turn_game game;
    game.count = argc > 1 ? std::atol(argv[1]) : 40000;
    const auto start = std::chrono::steady_clock::now();
    objmap::system_thread second;
    if (!objmap::start_system_thread(&second, play_second, &game)) {
        std::fprintf(stderr, "turn_handoff: no thread could be started\n");
        return 1;
    }
    play(&game, 0);
    objmap::join_system_thread(&second);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld hand-offs in %.3f s: %.0f ns each\n", game.count, seconds, seconds * 1e9 / game.count);
    return 0;
}
