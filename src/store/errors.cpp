/*
 * Turns a caught failure into the one sentence a user reads: the failure is thrown again and the
 * type that catches it picks the text.
 */
#include "errors.h"

#include "vault.h"

#include <QCoreApplication>

QString ReconnectNeeded::message() const
{
    return QCoreApplication::translate("Errors", "Allow Pellmora to manage mail in %1 to do this.")
        .arg(m_mailbox.text(u"address"));
}

QString failureText(const std::exception_ptr &failure)
{
    // The order matters: the classes in errors.h derive from std::exception and their what() gives
    // only a class name, so the general handler has to stay below theirs.
    try {
        // A null `failure` is not allowed here.
        std::rethrow_exception(failure);
    } catch (const AccountError &e) {
        return e.message();
    } catch (const ReconnectNeeded &e) {
        return e.message();
    } catch (const StateError &e) {
        return QCoreApplication::translate("Errors", "Bad state: %1").arg(e.message());
    } catch (const NetworkFailure &e) {
        return e.description();
    } catch (const VaultError &e) {
        return e.message();
    } catch (const Failure &e) {
        return e.description();
    } catch (const RowsError &) {
        return QCoreApplication::translate("Errors", "The service sent a list in an unexpected form.");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("Errors", "Something went wrong. Try again.");
    }
}
