// The browser's vibration call as the engine's haptics hook (phones that have one; elsewhere a no-op).
#pragma once

namespace fr {
class Engine;
}

namespace fr::web {

void install_vibration(Engine& engine);

}  // namespace fr::web
