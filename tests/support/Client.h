#pragma once

#include "host/LineBuffer.h"
#include "support/Json.h"

class Daemon;

/// One line from the daemon.
struct Reply
{
    /// The whole line.
    Json line;

    std::string id() const { return line["id"].text(); }
    bool isFinal() const { return line["final"].text() == "true"; }
    /// Whether the status is 0.
    bool ok() const { return line["status"].text() == "0"; }
    /// The "result_code"; -1 for a reply without one.
    int code() const;

    Json body() const { return line["body"]; }
    Json operator[](std::string_view member) const { return body()[member]; }

    friend std::ostream& operator<<(std::ostream& out, const Reply& reply) { return out << reply.line; }
};

/// A connection to the daemon. It throws when the daemon closes it or stays silent, so no test hangs.
class Client
{
public:
    /// `mode` is "edit", "read" or "exclusive", or empty to send nothing. Throws when the daemon refuses it.
    explicit Client(const Daemon& daemon, const std::string& mode = "edit");
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    /// Sends a request, with "database":"demo" unless the body names one, and answers its first reply.
    Reply call(const std::string& subject, const Json& body = Json::object());

    /// The same, and throws unless the status is 0.
    Reply must(const std::string& subject, const Json& body = Json::object());

    /// Every further reply that the daemon owes for what has happened so far, on any request, in order of arrival.
    /// It makes a round trip to be sure of that, so an empty answer means that none is coming.
    std::vector<Reply> takeNotifications();

    // The commands that most tests need. Each throws unless it succeeds.
    /// Stores a new object of the class with a new UID and the given fields, "name" among them; answers the UID.
    std::string create(const std::string& className, const Json& fields);
    /// The request that stores objects, which carry their "@class" and "@uid".
    static Json updateBody(const std::vector<Json>& objects);
    void update(const Json& object);
    void remove(const std::string& uid);
    void save();
    /// The object, or an absent value when there is none. Opens the object channel when needed.
    Json get(const std::string& uid);
    /// The objects of a query.
    Json query(const std::string& text);

    // The bare socket.
    void sendBytes(std::string_view bytes);
    /// Valid until the next call.
    std::string_view receiveLine();
    Reply receive();
    void stopSending();
    /// Reads on until the daemon closes the connection.
    void awaitClose();
    /// The same, and answers the last line. Throws when the connection ends inside a line.
    std::string receiveLastLine();
    /// Returns once the daemon has ended the session. Destroying a client just vanishes.
    void close();

private:
    /// False when the daemon has closed the connection.
    bool readMore();

    int m_socket = -1;
    int m_lastId = 0;
    CLineBuffer m_input{std::string::npos};
    std::vector<Reply> m_notifications;
};
