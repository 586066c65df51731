#pragma once

#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "support/fakeshellstore.h"
#include "support/scriptedinteraction.h"

/// A window context for tests of windows: its own scripted seam (`ui`, scripted by the test), its own
/// data module (unopened until the test points it at a file) showing its messages through that seam,
/// and a stand-in store with one administrator.
struct TestContext
{
    ScriptedInteraction ui;
    Tdm dm{ui};
    FakeShellStore store;
    WindowContext context{dm, &store};
};
