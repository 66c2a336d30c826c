/*
 * Backs the random source with Qt's generator for system randomness.
 */
#include "Remote/SecureRandom.h"

#include <QRandomGenerator>

namespace vorlane {

quint32 SystemSecureRandom::generate()
{
    return QRandomGenerator::system()->generate();
}

} // namespace vorlane
