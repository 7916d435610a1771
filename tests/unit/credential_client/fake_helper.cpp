// Stands in for PemblorCredentials in the client's tests. Its behaviour comes from the file named
// by FAKE_HELPER_SCRIPT: the first word is the mode, the rest the answer as hex bytes.
//   answer <hex>  read the whole frame, copy it to FAKE_HELPER_SCRIPT + ".frame", write <hex>, exit 0
//   exit1 <hex>   same, but exit with code 1
//   noread <hex>  write <hex> and exit 0 without reading the frame
//   hang          never answer
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main() {
  const char* script_path = std::getenv("FAKE_HELPER_SCRIPT");
  if (script_path == nullptr) return 3;
  std::ifstream script(script_path);
  std::string mode, hex;
  script >> mode >> hex;
  if (mode == "hang") {
    while (true) pause();
  }
  std::string answer;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) answer.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  if (mode == "noread") {
    std::cout << answer << std::flush;
    return 0;
  }
  std::string frame((std::istreambuf_iterator<char>(std::cin.rdbuf())), std::istreambuf_iterator<char>());
  std::ofstream(std::string(script_path) + ".frame", std::ios::binary) << frame;
  std::cout << answer << std::flush;
  return mode == "exit1" ? 1 : 0;
}
