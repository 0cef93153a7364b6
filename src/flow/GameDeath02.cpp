/*
 * Requests all three sounds at once in start and leaves their spacing to the delay arguments, so
 * no update is needed.
 */
#include "flow/GameDeath02.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(GameDeath02, c) { c.help("The beating ending's sounds: hit at 0.6 s, scream at 2 s, hit at 4.2 s"); }

void GameDeath02::start() {
    AudioManager::Play(&AudioManager::hit, 1.0f, 0.6f);
    AudioManager::Play(&AudioManager::scream, 1.0f, 2.0f);
    AudioManager::Play(&AudioManager::hit, 1.0f, 4.2f);
}

}  // namespace ld
