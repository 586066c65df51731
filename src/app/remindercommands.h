#pragma once

class Tmainform;

/// Enables the main window's list entries, connects the clock and puts the counts beside it.
void bindReminderCommands(Tmainform& mainform);
