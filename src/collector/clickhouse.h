// The collector's side of ClickHouse, over its HTTP interface: the events table and inserts.
// The table deduplicates by event id (ReplacingMergeTree keyed on the player and the event), so a
// batch stored twice (its acknowledgement lost, the device sending it again) is one set of rows
// once merged; queries count distinct event ids, so they are right before the merge too.
//   ClickHouse store("http://127.0.0.1:8123", "lipchain");
//   std::string error;
//   if (store.EnsureSchema(error) && store.Insert(rows, error)) ...
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace collector {

class ClickHouse {
 public:
  // `url` is "http://host:port"; `database` must be a plain name (wire::IsPlainName).
  ClickHouse(const std::string& url, std::string database);
  ~ClickHouse();
  ClickHouse(const ClickHouse&) = delete;
  ClickHouse& operator=(const ClickHouse&) = delete;

  // Creates the database and DB.events when missing.
  bool EnsureSchema(std::string& error);
  // Inserts JSONEachRow lines into DB.events; true once ClickHouse has stored them.
  bool Insert(const std::string& rows, std::string& error);
  // Runs a query and returns its text answer (TabSeparated unless the query says otherwise).
  bool Query(const std::string& sql, std::string& answer, std::string& error);

  const std::string& Database() const { return database_; }
  static std::string TableDefinition(const std::string& database);

 private:
  bool Send(const std::string& query, const std::string& body, std::string& answer,
            std::string& error);
  struct Http;
  std::mutex mutex_;  // one connection, one request at a time
  std::unique_ptr<Http> http_;
  std::string database_;
};

}  // namespace collector
