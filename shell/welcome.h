#pragma once
// The title picture, with the version and credit lines printed over its bottom rows.
void showWelcomePicture();
