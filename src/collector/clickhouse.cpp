/*
 * Carries every statement to ClickHouse as an HTTP POST on one client. EnsureSchema, Insert and
 * Query differ just in what they put in the address and what in the body; all of them end in Send,
 * which holds the mutex for the whole round trip and turns a missing answer or a status other than
 * 200 into false with an error text. Callers on several threads therefore queue behind each other,
 * and parallel inserts need one object per thread.
 */
#include "collector/clickhouse.h"

#include <httplib.h>

namespace collector {

struct ClickHouse::Http {
  explicit Http(const std::string& url) : client(url) {}
  httplib::Client client;
};

ClickHouse::ClickHouse(const std::string& url, std::string database)
    : http_(std::make_unique<Http>(url)), database_(std::move(database)) {
  // Seconds, then microseconds: an unreachable host is given up after 2 s, while a large insert
  // may be silent for up to 30 s.
  http_->client.set_connection_timeout(2, 0);
  http_->client.set_read_timeout(30, 0);
  http_->client.set_write_timeout(30, 0);
  http_->client.set_keep_alive(true);
  http_->client.set_tcp_nodelay(true);
}

ClickHouse::~ClickHouse() = default;

// The sorting key is also what ReplacingMergeTree folds by: rows agreeing in player_id and
// event_id become one. The database name goes into the text unquoted, hence the plain name asked
// of the constructor's caller.
std::string ClickHouse::TableDefinition(const std::string& database) {
  // Partitions by month keep merges small; rows of one event id always fall into one partition
  // (the time is the event's own), which ReplacingMergeTree needs to fold them together.
  return "CREATE TABLE IF NOT EXISTS " + database +
         ".events (event_id FixedString(32), player_id FixedString(32), session_id String,"
         " time DateTime('UTC'), time_ms UInt16, level Int32, kind String, status String,"
         " progression String, design_id String, action String, ad_type String,"
         " ad_network String, placement String, build String, result String,"
         " received DateTime('UTC') DEFAULT now())"
         " ENGINE = ReplacingMergeTree() PARTITION BY toYYYYMM(time)"
         " ORDER BY (player_id, event_id)";
}

bool ClickHouse::EnsureSchema(std::string& error) {
  std::string answer;
  // The database must exist before its table, and && skips the table when the first step fails,
  // keeping that step's error. Both statements do nothing when their object exists, so repeating
  // the call is harmless.
  return Send("", "CREATE DATABASE IF NOT EXISTS " + database_, answer, error) &&
         Send("", TableDefinition(database_), answer, error);
}

bool ClickHouse::Insert(const std::string& rows, std::string& error) {
  std::string answer;
  // The rows fill the body, so the statement itself travels in the address.
  return Send("INSERT INTO " + database_ + ".events FORMAT JSONEachRow", rows, answer, error);
}

bool ClickHouse::Query(const std::string& sql, std::string& answer, std::string& error) {
  return Send("", sql, answer, error);
}

bool ClickHouse::Send(const std::string& query, const std::string& body, std::string& answer,
                      std::string& error) {
  std::lock_guard<std::mutex> hold(mutex_);
  const std::string path =
      query.empty() ? "/" : "/?query=" + httplib::detail::encode_query_param(query);
  httplib::Result response = http_->client.Post(path.c_str(), body, "text/plain");
  // No HTTP answer at all, such as a refused connection or a timeout; an answer that reports an
  // error is handled below.
  if (!response) {
    error = "ClickHouse unreachable: " + httplib::to_string(response.error());
    return false;
  }
  if (response->status != 200) {
    // ClickHouse explains the failure in the body; 300 characters keep the reason without copying
    // a long reply. Inserter searches this text to notice a missing table.
    error = "ClickHouse answered " + std::to_string(response->status) + ": " +
            response->body.substr(0, 300);
    return false;
  }
  answer = std::move(response->body);
  return true;
}

}  // namespace collector
