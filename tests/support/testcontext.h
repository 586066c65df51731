#pragma once

#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "support/fakeshellstore.h"

/// A window context for tests of windows: its own data module (unopened until the test points it
/// at a file) showing its messages through the test's seam, and a stand-in store with one
/// administrator. Declare it after the seam, so that it goes first.
struct TestContext
{
    explicit TestContext(interaction::Interaction& ui) : dm(ui), context(dm, &store) {}

    ScriptedInteraction ui;
    Tdm dm{ui};
    FakeShellStore store;
    WindowContext context;
};
