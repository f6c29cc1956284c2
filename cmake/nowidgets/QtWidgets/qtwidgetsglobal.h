// Placed first on the include path of every logic library: any QtWidgets
// header pulls this one in and stops the build.
#error "Logic libraries must not use QtWidgets; move the code into the folder's _ui library."
