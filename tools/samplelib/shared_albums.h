#pragma once
#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib {

// Appends the iCloud Shared Albums that the user follows: albums of kind 1505, each holding copies
// of three photos of the library, with asset rows of their own, in
// PhotoData/PhotoCloudSharingData/<person>/<album>/100CLOUD (the phone keeps them there reduced in
// size; the sample's copies keep the bytes' size). Their titles include one that a user album
// has, "Trip", so that a reader must keep the two apart.
void add_shared_albums(Library& library, const Options& options);

}  // namespace samplelib
