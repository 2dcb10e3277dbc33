#pragma once

#include "store/ServerAddress.h"

#include <QString>

namespace filora {

// One connection to a server's database, made to learn why it is refused: the server's SQLSTATE
// tells a wrong or missing password, an unknown database and an unknown user apart, which the
// database driver's text alone does not.
class ConnectionCheck
{
public:
    enum class Fault {
        None, // the connection stands
        Password, // the password is wrong or missing
        Database, // no database of that name
        User, // the user is unknown, or may not connect from here
        Other, // the server cannot be reached, or refuses for another reason
    };

    struct Result
    {
        Fault fault = Fault::None;
        // Why, in a sentence naming the field to correct; libpq's text for Other.
        QString message;
    };

    // Connects with `password` (none: the password file's), waits no longer than the address's
    // connect_timeout, and closes the connection again.
    static Result of(const ServerAddress &server, const QString &password);
};

} // namespace filora
