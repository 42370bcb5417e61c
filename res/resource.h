// Resource identifiers, one header for all of them.
#pragma once
