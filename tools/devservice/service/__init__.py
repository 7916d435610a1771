"""Development account and feedback service for velmora (tests and local runs only)."""
