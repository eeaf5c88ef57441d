/*
 * Builds the exception's what() text from its number and description.
 */
#include "platform/dao/error.h"

namespace orv::dao {

// The base initializes first, so it reads description before the move empties it.
Error::Error(int number, std::string description)
    : std::runtime_error(std::to_string(number) + " " + description),
      number_(number),
      description_(std::move(description))
{
}

}  // namespace orv::dao
