#pragma once
// The game shell.
