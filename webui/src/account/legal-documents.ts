// The two legal documents shown from the sign-in screen. Their prose is the product owner's and is
// filled in here, in this one place; while a body is empty the dialog says that the text is pending
// rather than showing anything written by someone else.

export { LEGAL_EFFECTIVE_DATE } from './local-keys'

export type LegalDocumentKind = 'agreement' | 'privacy'

export interface LegalDocument {
  title: string
  /** Paragraphs of the owner's text; empty until the owner supplies it. */
  paragraphs: readonly string[]
}

export const LEGAL_DOCUMENTS: Readonly<Record<LegalDocumentKind, LegalDocument>> = {
  agreement: { title: '用户协议', paragraphs: [] },
  privacy: { title: '隐私政策', paragraphs: [] },
}

export const LEGAL_TEXT_PENDING = '正文由产品方提供，尚未收录到此版本。'
