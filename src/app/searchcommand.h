#pragma once

class Tmainform;

/// Connects "人员资料查询(&L)" (F3), the toolbar's "档案查询" and navigation command 5 to the search
/// window, created on first use; a double click on a found person shows the personnel browser as
/// "人员档案浏览" shows it.
void bindSearchCommand(Tmainform& mainform);
