#pragma once

namespace ov::console {

// The page renderer of the web views refuses to start inside its sandbox when
// the console runs as root. Before the first web view exists, a console
// started as root switches that sandbox off itself and says so once.
class RendererSandbox {
public:
    static constexpr const char* VariableName = "QTWEBENGINE_DISABLE_SANDBOX";

    // Whether it switched the sandbox off; if so, a line on standard error says so.
    static bool switchOffForRoot();
};

} // namespace ov::console
