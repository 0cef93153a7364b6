#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// Puts one object at a spot drawn from several, a second after the scene starts, so it lies
// somewhere else each game; it then rides along with its spot.
class Spawners : public Component {
public:
    std::vector<Ref<Object>> spawnPos;
    int randCount = 0;
    Ref<Object> spawnObj;

    void Init();
    void ScriptCloser();

    void start() override;
};

}  // namespace ld
