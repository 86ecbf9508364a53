#include "console/app/ConsoleEnd.h"

#include <QCoreApplication>

namespace ov::console {
namespace {

struct EndState {
    bool ending = false;
    int exitCode = 0;
    std::function<void(int)> action;
};

EndState& state()
{
    static EndState held;
    return held;
}

} // namespace

void ConsoleEnd::endProcess(int exitCode)
{
    if (state().ending)
        return;
    state().ending = true;
    state().exitCode = exitCode;
    if (state().action)
        state().action(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

bool ConsoleEnd::isEnding()
{
    return state().ending;
}

int ConsoleEnd::exitCode()
{
    return state().exitCode;
}

void ConsoleEnd::setEndAction(std::function<void(int)> action)
{
    state().action = std::move(action);
}

void ConsoleEnd::reset()
{
    state().ending = false;
    state().exitCode = 0;
}

} // namespace ov::console
