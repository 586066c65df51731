#pragma once

class Tmainform;

/// Enables "用户设置(&U)" (and its navigation command): a new window for each use.
void bindAccessCommands(Tmainform& mainform);
