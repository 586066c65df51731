#pragma once

#include <QString>

/// What a Jet statement translated for PostgreSQL calls on the server: the functions of the schema
/// `jet` and the way each Jet function is written there.
namespace jet {

/// How a Jet function is written for PostgreSQL. `parameters` holds one letter per argument for
/// each number of arguments the function takes, the forms separated by "|": t for a text (a date
/// is ISO text), n for a number, a for a value the function takes as it comes. An argument of
/// another kind is cast, as SQLite would convert it.
struct ServerFunction
{
    const char* jet;
    const char* server;
    const char* parameters;
    bool wholeNumber; ///< the result is a whole number (a sum over it stays one)
};

/// The server's form of a Jet function (by its upper-case name); nullptr where the name stays.
const ServerFunction* serverFunction(const QString& upper);

/// The parameter letters of a function for a number of arguments; empty when no form has as many.
QString serverParameters(const ServerFunction& function, qsizetype argumentCount);

/// "name" as PostgreSQL quotes an identifier, the name kept as given.
QString quoteServerName(const QString& name);

/// The SQL script that creates the schema `jet` and its functions; run it where the tables are
/// created. Every statement may be run again (CREATE OR REPLACE).
QString serverFunctionsSql();

} // namespace jet
