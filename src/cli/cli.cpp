#include "cli/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "cli/check.h"
#include "cli/data_files.h"
#include "cli/discover.h"
#include "cli/exit_status.h"
#include "cli/export.h"
#include "cli/history.h"
#include "cli/import.h"
#include "cli/migrate.h"
#include "cli/output_file.h"
#include "cli/report.h"
#include "cli/tables.h"
#include "services/records/database_setting.h"
#include "services/records/history.h"
#include "services/records/record_store.h"

namespace kel::cli {
namespace {

constexpr const char* kDescription =
    "KELVANOR, the Software Tracking System: an inventory of the software an\n"
    "organisation owns. Run it without arguments in the directory that holds (or is\n"
    "to hold) its data files SWCAT010.DAT ... SWSBS010.DAT to start its screens, or\n"
    "with a subcommand to work on those files from scripts.";
constexpr const char* kFooter =
    "Exit status: 0 done, 1 problems found or rows refused, 2 bad usage, 3 could not\n"
    "be done. See kelvanor(1).";

// A path the user gave, made absolute when the run is to move to another data
// directory (and left as typed otherwise, for the messages).
std::string from_here(const std::string& path, const std::string& dir) {
  if (path.empty() || path == kStandardStream || dir.empty()) return path;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

// Moves to the data directory; 0 when that worked.
int enter_directory(const std::string& dir) {
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "kelvanor: %s: %s\n", dir.c_str(), std::strerror(errno));
    return kFailed;
  }
  return kDone;
}

// Moves to the data directory and opens the data files (all five, or those of
// `files`), for a command that only reads them (its stores then never write) or one
// that writes; 0 when that worked.
int enter_data_directory(const std::string& dir, data::Access access, data::FileSet files = data::kAllFiles) {
  if (access == data::Access::ReadOnly) records::open_for_reading_only();
  if (int status = enter_directory(dir)) return status;
  if (std::string why = open_data_files(access, files); !why.empty()) return fail(why);
  return kDone;
}

// The status of a command that only read the files, unless one of them turned out
// to be damaged: then that is told and the command failed.
int unless_damaged(int status) {
  if (status == kFailed || status == kUsage) return status;
  const std::string damaged = damaged_data_file();
  return damaged.empty() ? status : fail(damaged);
}

// kUsage, saying why, when the report may not be written to `path`; 0 when it may.
int refuse_output(const std::string& path) {
  const std::string why = refused_output_name(path);
  return why.empty() ? int(kDone) : fail(why, kUsage);
}

// A password in the arguments would show in every process listing: it belongs in
// libpq's password file or PGPASSWORD.
bool check_connection(const std::string& connection) {
  if (!records::connection_holds_password(connection)) return true;
  std::fputs("kelvanor: give the server's password through ~/.pgpass or PGPASSWORD, not on the command line\n",
             stderr);
  return false;
}

const Table* table_named(const std::string& name) {
  const Table* table = find_table(name);
  if (!table) std::fprintf(stderr, "kelvanor: no table named %s (the tables: %s)\n", name.c_str(), table_names().c_str());
  return table;
}

// The export and import subcommands: a CSV file and the table it is for.
struct TableArgs {
  std::string file, table;
};

CLI::App* add_table_command(CLI::App& app, const char* name, const char* what, const char* file_help,
                            TableArgs& args) {
  CLI::App* cmd = app.add_subcommand(name, what);
  cmd->fallthrough();
  cmd->add_option("FILE", args.file, file_help)->required();
  cmd->add_option("--table,-t", args.table, "categories, publishers, software, systems or installations")
      ->required()
      ->type_name("NAME");
  return cmd;
}

int on_table(const TableArgs& args, const std::string& dir, data::Access access,
             const std::function<int(const Table&, const std::string&)>& work) {
  const Table* table = table_named(args.table);
  if (!table) return kUsage;
  const std::string path = from_here(args.file, dir);
  if (int status = enter_data_directory(dir, access)) return status;
  return work(*table, path);
}

// Writes out and closes standard output, where every subcommand (and help) tells its
// result: a write that failed there (a full disk, a closed pipe) is a failure
// like any other, kFailed. `status` is the subcommand's, kept otherwise.
int close_standard_output(int status) {
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int error = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (written && closed) return status;
  // A failed report to standard output has told of it already.
  if (status == kFailed) return status;
  return fail(std::string("standard output: ") + std::strerror(written ? errno : error));
}

int run_subcommand(int argc, char** argv) {
  CLI::App app{kDescription, "kelvanor"};
  app.footer(kFooter);
  app.set_version_flag("--version", "KELVANOR Release 1.0");
  app.require_subcommand(0, 1);
  std::string dir;
  app.add_option("--dir", dir, "work on the data files of DIR rather than of the current directory")
      ->type_name("DIR");
  std::string database;
  app.add_option("--database", database,
                 "use the inventory on a PostgreSQL server (a libpq connection string or URI) rather than "
                 "the data files; alone, start the screens on it. Also KELVANOR_DATABASE; the schema is "
                 "KELVANOR_SCHEMA (kelvanor)")
      ->type_name("CONNECTION");
  std::function<int()> command;

  ReportRequest report;
  CLI::App* report_cmd = app.add_subcommand("report", "write a report as the screens write it to a disk file");
  report_cmd->fallthrough();
  report_cmd->add_option("NAME", report.name, "the report's procedure name, in any case")->required();
  report_cmd->add_option("--output,-o", report.output, "write to FILE rather than to standard output (-)")
      ->type_name("FILE");
  report_cmd->add_option("--from", report.from, "SWSUPLU: the lowest system/user id")->type_name("ID");
  report_cmd->add_option("--to", report.to, "SWSUPLU: the highest system/user id")->type_name("ID");
  report_cmd->footer("Reports: " + [] {
    std::string all;
    for (const std::string& n : report_names()) all += (all.empty() ? "" : " ") + n;
    return all;
  }() + "\nSOURCE_DATE_EPOCH (seconds since 1970, UTC), when set, is the date and time in the page headers.\n\n" +
                     kFooter);
  report_cmd->callback([&] {
    command = [&] {
      if (int status = refuse_output(report.output)) return status;
      if (!clock_from_environment(report)) {
        std::fputs("kelvanor: SOURCE_DATE_EPOCH is not a number of seconds since 1970 within 1801 to 2099\n",
                   stderr);
        return int(kUsage);
      }
      report.output = from_here(report.output, dir);
      return run_report_request(report, [&](data::FileSet reads) {
        if (int status = enter_data_directory(dir, data::Access::ReadOnly, reads)) return status;
        // The program's own files are known only in the data directory, once open
        // (SQLite makes the -shm and -wal beside a file as it opens it).
        return refuse_output(report.output);
      });
    };
  });

  bool check_csv = false;
  CLI::App* check_cmd = app.add_subcommand("check", "check the inventory's integrity and its licence use");
  check_cmd->fallthrough();
  check_cmd->add_flag("--csv", check_csv, "the licence table as CSV (other findings on standard error)");
  check_cmd->callback([&] {
    command = [&] {
      if (int status = enter_data_directory(dir, data::Access::ReadOnly)) return status;
      return unless_damaged(check_inventory(check_csv));
    };
  });

  TableArgs exported;
  add_table_command(app, "export", "write one file's records, in key order, as CSV",
                    "the CSV file to write (- standard output)",
                    exported)
      ->callback([&] {
        command = [&] {
          return on_table(exported, dir, data::Access::ReadOnly,
                          [](const Table& t, const std::string& path) { return export_table(t, path); });
        };
      });

  TableArgs imported;
  ImportMode import_mode;
  CLI::App* import_cmd =
      add_table_command(app, "import", "add the rows of a CSV file to one file, checked as the forms check",
                        "the CSV file to read (a header row of column names first; - standard input)", imported);
  import_cmd->callback([&] {
    command = [&] {
      // A dry run writes nothing, not even to finish a change left unfinished.
      return on_table(imported, dir, import_mode.dry_run ? data::Access::ReadOnly : data::Access::ReadWrite,
                      [&](const Table& t, const std::string& path) {
                        const int status = import_table(t, path, import_mode);
                        return import_mode.dry_run ? unless_damaged(status) : status;
                      });
    };
  });
  import_cmd->add_flag("--dry-run,-n", import_mode.dry_run, "check every row and write nothing");
  import_cmd->add_flag("--update,-u", import_mode.update,
                       "a row whose key is on file replaces that record (else it is refused)");

  DiscoverRequest discover;
  CLI::App* discover_cmd = app.add_subcommand(
      "discover", "set the software one machine lists (dpkg, rpm, csv or json) against its installations");
  discover_cmd->fallthrough();
  discover_cmd->add_option("FILE", discover.input, "the list to read, - (the default) for standard input");
  discover_cmd->add_option("--system,-s", discover.system, "the system/user the list is of")
      ->required()
      ->type_name("ID");
  discover_cmd->add_option("--from", discover.from, "dpkg, rpm, csv or json (else told from the list)")
      ->type_name("FORMAT");
  discover_cmd->add_option("--map", discover.map, "the rules (else DISCOVER.MAP beside the data files)")
      ->type_name("FILE");
  discover_cmd->add_flag("--csv", discover.csv, "the lists as CSV (the counts on standard error)");
  discover_cmd->add_flag("--apply", discover.apply, "write the installations to add, all in one transaction");
  discover_cmd->add_flag("--prune", discover.prune, "with --apply, also delete the installations not discovered");
  CLI::Option* add_system =
      discover_cmd->add_option("--add-system", discover.description, "add the system/user when it is not on file")
          ->type_name("DESCRIPTION");
  discover_cmd->callback([&, add_system] {
    command = [&, add_system] {
      discover.add_system = add_system->count() > 0;
      if (discover.input != "-") discover.input = from_here(discover.input, dir);
      discover.map = from_here(discover.map, dir);
      if (int status = enter_data_directory(dir, data::Access::ReadWrite)) return status;
      return run_discover(discover);
    };
  });

  std::string migrate_to_connection;
  CLI::App* migrate_cmd = app.add_subcommand(
      "migrate", "copy the data files of the directory into an empty schema on a PostgreSQL server");
  migrate_cmd->fallthrough();
  migrate_cmd->add_option("--to", migrate_to_connection, "the server (a libpq connection string or URI)")
      ->required()
      ->type_name("CONNECTION");
  migrate_cmd->callback([&] {
    command = [&] {
      if (!check_connection(migrate_to_connection)) return int(kUsage);
      records::use_database("");  // the files are what is copied
      if (int status = enter_data_directory(dir, data::Access::ReadWrite)) return status;
      return migrate_to(migrate_to_connection, records::database_setting().schema);
    };
  });

  HistoryRequest history;
  CLI::App* history_cmd = app.add_subcommand(
      "history", "show who changed which record and when, newest first (or remove old entries)");
  history_cmd->fallthrough();
  history_cmd->add_option("--table,-t", history.table, "only this table's changes")->type_name("NAME");
  history_cmd->add_option("--key,-k", history.key, "only the records of this key (or one part of it)")
      ->type_name("KEY");
  history_cmd->add_option("--since", history.since, "only changes made on DATE (YYYY-MM-DD, UTC) or later")
      ->type_name("DATE");
  history_cmd->add_option("--user,-u", history.user, "only changes made by USER (system or server user)")
      ->type_name("USER");
  history_cmd->add_flag("--csv", history.csv, "as CSV, one row per changed field");
  history_cmd
      ->add_option("--prune-before", history.prune_before,
                   "remove every entry made before DATE (YYYY-MM-DD, UTC) instead of showing any")
      ->type_name("DATE");
  history_cmd->callback([&] {
    command = [&] {
      // The history is read without opening the files, which would write to them.
      if (int status = enter_directory(dir)) return status;
      return show_history(history);
    };
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and the version are answered on standard output; a mistake is told in one
    // line.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "kelvanor: %s (try --help)\n", e.what());
    return kUsage;
  }
  if (!database.empty()) {
    if (!check_connection(database)) return kUsage;
    records::use_database(database);
  }
  for (const CLI::App* chosen : app.get_subcommands()) records::history::set_command(chosen->get_name());
  if (command) return command();
  if (!database.empty() && dir.empty()) return kStartScreens;
  std::fputs("kelvanor: a subcommand is required (try --help)\n", stderr);
  return kUsage;
}

}  // namespace

int run_command_line(int argc, char** argv) {
  const int status = run_subcommand(argc, argv);
  // The screens draw on standard output.
  return status == kStartScreens ? status : close_standard_output(status);
}

// By now the command's output is written and closed. Of SQLite files it only read,
// a command holds read locks, memory maps, the read-ahead's threads and batches and
// the remembered lookups, none of which needs giving back in order: closing them
// one by one took 1.5 ms of a 15 ms report over 10^4 packages, while the system
// releases them with the process. A writer's connection folds its log into the
// file as it closes, and a server is told that the session ends.
void end_program(int status) {
  if (records::opening_for_reading_only() && records::database_setting().connection.empty()) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  std::exit(status);
}

}  // namespace kel::cli
