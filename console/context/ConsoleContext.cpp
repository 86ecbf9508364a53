#include "console/context/ConsoleContext.h"

#include "console/app/ConsoleWindowSet.h"

namespace ov::console {

ConsoleContext::ConsoleContext() : windows_(std::make_unique<ConsoleWindowSet>()) {}

ConsoleContext::~ConsoleContext() = default;

PageSite ConsoleContext::pageSite() const
{
    return {serverNameIP, serverHttpPort};
}

ConsoleWindowSet& ConsoleContext::windows()
{
    return *windows_;
}

ConsoleContext& consoleContext()
{
    // Never destroyed by the exit handlers: the web engine may end the process
    // from inside itself while windows live, and widgets cannot be destroyed then.
    // MainModule::Finish drops the windows in order on every other way out.
    static auto* context = new ConsoleContext;
    return *context;
}

} // namespace ov::console
