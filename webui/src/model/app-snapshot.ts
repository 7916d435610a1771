// The user-data document that travels whole between the page and the native side. Its members get
// their types together with the task rules that read them; until then it is an opaque JSON object.

export type AppSnapshot = Record<string, unknown>
