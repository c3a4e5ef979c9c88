#pragma once

#include <QString>

#include <exception>

// The window's words for any failure that ends a handler, as the error box shows them: the
// one place at the window's edge that turns failures into messages. Does not throw.
QString FailureMessage(const std::exception_ptr& failure) noexcept;
