#pragma once
// The game's city and plan tables are one set per process. The referee sets them to a
// room's war inside a TableScope, which holds them for that one check or round. Opening a
// scope while one is open, or on another thread than a living TableClaim's, throws
// std::logic_error.
class TableScope {
 public:
  TableScope();
  ~TableScope();
  TableScope(const TableScope&) = delete;
  TableScope& operator=(const TableScope&) = delete;
};

// While it lives, the tables are set only on the thread that made it: the server's one
// event loop thread holds one as it runs. A second claim while one lives throws
// std::logic_error.
class TableClaim {
 public:
  TableClaim();
  ~TableClaim();
  TableClaim(const TableClaim&) = delete;
  TableClaim& operator=(const TableClaim&) = delete;
};
