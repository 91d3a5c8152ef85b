/*
** The code of the tool's header-only libraries that every file including
** them would otherwise compile again, compiled once here.
**
** CLI11's help formatter and configuration-file reader: the subcommands and
** main include CLI/App.hpp (commands.h), which declares them, and call them
** through the App; their functions and the tables of their virtual functions
** come from this file.
*/
#include <CLI/CLI.hpp>
